Create Table "TypeOwner" (
    "ID_TypeOwner" Int Not Null,
    "Number" VarChar(5),
    "Name" VarChar(200),
    "ID_TypeUser" Bit,
    "ID_TypeRight" Int,
    Constraint "PR_TypeOwner" Primary Key ("ID_TypeOwner")
);
Create Index "SE_TypeOwner" On "TypeOwner" ("Number");
