Create Table "Advice" (
    "ID_Code" Int Not Null,
    "ID_Area" Int Not Null,
    "ID_Region" Int Not Null,
    "ID_Advice" Int Not Null,
    "Name" VarChar(100),
    "ID_TypePlace" VarChar(1),
    "Length" Float,
    "Time" DateTime,
    "Rda_Firm" Int,
    "Rda_People" Int,
    Constraint "PR_Advice" Primary Key ("ID_Code")
);
Create Index "IX_Advice_ID_Area_ID_Region" On "Advice" ("ID_Area", "ID_Region");
