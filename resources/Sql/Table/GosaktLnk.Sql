Create Table "GosaktLnk" (
    "ID_Gosakt" Int Not Null,
    "ID_Object" Int,
    "ID_User" Int Not Null,
    "Address" VarChar(200),
    "NameUser" VarChar(200),
    Constraint "PR_GosaktLnk" Primary Key ("ID_Gosakt", "ID_User")
);
Create Index "SE_GosaktLnk_Object" On "GosaktLnk" ("ID_Object");
