Create Table "UserLnk" (
    "ID_Primary" Int Not Null,
    "ID_User" Int Not Null,
    "NameUser" VarChar(200),
    Constraint "PR_UserLnk" Primary Key ("ID_Primary", "ID_User")
);
