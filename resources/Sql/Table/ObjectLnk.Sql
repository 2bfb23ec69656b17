Create Table "ObjectLnk" (
    "ID_Primary" Int Not Null,
    "ID_Object" Int Not Null,
    "IKN" VarChar(30) Not Null,
    Constraint "PR_ObjectLnk" Primary Key ("ID_Primary", "ID_Object")
);
