Create Table "TypeLimit" (
    "ID_TypeLimit" Int Not Null,
    "Groupe" VarChar(10),
    "Number" VarChar(10),
    "Name" VarChar(255),
    Constraint "PR_TypeLimit" Primary Key ("ID_TypeLimit")
);
Create Index "SE_TypeLimit" On "TypeLimit" ("Groupe", "Number");
