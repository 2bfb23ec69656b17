Create Table "Place" (
    "ID_Code" Int Not Null,
    "ID_Area" Int Not Null,
    "ID_Region" Int Not Null,
    "ID_Advice" Int,
    "ID_Place" Int Not Null,
    "Name" VarChar(100),
    "ID_TypePlace" VarChar(1),
    "Length" Float,
    "Time" DateTime,
    "Rda_Firm" Int,
    "Rda_People" Int,
    Constraint "PR_Place" Primary Key ("ID_Code")
);
Create Index "IX_Place_ID_Advice" On "Place" ("ID_Advice");
Create Index "SE_Place_Name" On "Place" ("Name");
