Create Table "CertLnk" (
    "ID_Primary" Int Not Null,
    "ID_CertUser" Int Not Null,
    "NameUser" VarChar(100),
    Constraint "PR_CertLnk" Primary Key ("ID_Primary", "ID_CertUser")
);
