Create Table "Certificat" (
    "ID_Certificat" Int Identity Not Null,
    "Cert_Num" VarChar(50) Not Null,
    "Cert_Date" DateTime,
    "ID_Ksp" Int,
    "Area" Float,
    "Cost" Float,
    "Flag" VarChar(1),
    "FlagPrn" VarChar(1),
    Constraint "PR_Certificat" Primary Key ("ID_Certificat")
);
Create Index "SE_Certificat_Num" On "Certificat" ("Cert_Num");
