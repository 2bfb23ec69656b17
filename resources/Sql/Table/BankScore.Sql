Create Table "BankScore" (
    "ID_BankScore" Int Identity Not Null,
    "ID_Firm" Int Not Null,
    "ID_Bank" Int Not Null,
    "ID_Val" Int,
    "CountNumber" VarChar(20) Not Null,
    "Created" DateTime,
    "Edited" DateTime,
    Constraint "PR_BankScore" Primary Key ("ID_BankScore")
);
Create Index "IX_BankScore_ID_Firm" On "BankScore" ("ID_Firm");
