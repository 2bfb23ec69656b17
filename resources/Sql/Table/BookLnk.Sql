Create Table "BookLnk" (
    "ID_BookRec" Int Not Null,
    "ID_Object" Int Not Null,
    "Address" VarChar(200),
    "IKN" VarChar(50),
    Constraint "PR_BookLnk" Primary Key ("ID_BookRec", "ID_Object")
);
