Create Table "Region" (
    "ID_Area" Int Not Null,
    "ID_Region" Int Not Null,
    "Name" VarChar(100),
    "Length" Float,
    "Time" DateTime,
    "Rda_Firm" Int,
    "Rda_People" Int,
    "Lnd_Firm" Int,
    "Lnd_People" Int,
    "Cad_Firm" Int,
    "Cad_People" Int,
    "Med_Firm" Int,
    "Med_People" Int,
    "Nat_Firm" Int,
    "Nat_People" Int,
    "Cul_Firm" Int,
    "Cul_People" Int,
    "Fin_Firm" Int,
    "Fin_People" Int,
    Constraint "PR_Region" Primary Key ("ID_Area", "ID_Region")
);
Create Index "SE_Region_Name" On "Region" ("Name");
