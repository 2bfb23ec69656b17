Create Table "Working" (
    "ID_Working" Int Identity Not Null,
    "ID_Firm" Int Not Null,
    "ID_People" Int Not Null,
    "ID_TypeWorking" Int Not Null,
    "DateIn" DateTime,
    "DateOut" DateTime,
    Constraint "PR_Working" Primary Key ("ID_Working")
);
Create Index "IX_Working_ID_Firm" On "Working" ("ID_Firm");
