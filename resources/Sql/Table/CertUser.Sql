Create Table "CertUser" (
    "ID_CertUser" Int Identity Not Null,
    "ID_Certificat" Int Not Null,
    "ID_Object" Int,
    "ID_People" Int,
    "ID_Decision" Int,
    "Part" VarChar(10),
    "Cost" Float,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "NameUser" VarChar(100),
    "NameDec" VarChar(100),
    "ID_Type" Int,
    Constraint "PR_CertUser" Primary Key ("ID_CertUser")
);
Create Index "IX_CertUser_ID_Certificat" On "CertUser" ("ID_Certificat");
