Create Table "Visit" (
    "ID_Visit" Int Identity Not Null,
    "ID_Order" Int,
    "DateInput" DateTime,
    "ID_TypeVisit" Int,
    "Reg_Firm" Int,
    "Reg_People" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "Note" VarChar(250),
    Constraint "PR_Visit" Primary Key ("ID_Visit")
);
Create Index "IX_Visit_ID_Order" On "Visit" ("ID_Order");
