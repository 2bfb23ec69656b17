Create Table "Area" (
    "ID_Area" Int Not Null,
    "Name" VarChar(100),
    "NameSmall" VarChar(5),
    "Length" Float,
    "Time" DateTime,
    "Rda_Firm" Int,
    "Rda_People" Int,
    "Lnd_Firm" Int,
    "Lnd_People" Int,
    Constraint "PR_Area" Primary Key ("ID_Area")
);
