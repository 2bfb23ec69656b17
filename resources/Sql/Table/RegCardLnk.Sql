Create Table "RegCardLnk" (
    "ID_RegCard" Int Not Null,
    "ID_User" Int Not Null,
    "ID_Object" Int,
    "Address" VarChar(200),
    "NameUser" VarChar(200),
    Constraint "PR_RegCardLnk" Primary Key ("ID_RegCard", "ID_User")
);
Create Index "SE_RegCardLnk_Object" On "RegCardLnk" ("ID_Object");
