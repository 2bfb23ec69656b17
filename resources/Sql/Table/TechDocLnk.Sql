Create Table "TechDocLnk" (
    "ID_TechDoc" Int Not Null,
    "ID_User" Int Not Null,
    "ID_Object" Int,
    "Address" VarChar(200),
    "NameUser" VarChar(200),
    Constraint "PR_TechDocLnk" Primary Key ("ID_TechDoc", "ID_User")
);
Create Index "SE_TechDocLnk_Object" On "TechDocLnk" ("ID_Object", "ID_User");
Create Index "SE_TechDocLnk_Name" On "TechDocLnk" ("NameUser");
