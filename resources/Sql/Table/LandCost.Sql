Create Table "LandCost" (
    "ID_LandCost" Int Identity Not Null,
    "ID_Object" Int,
    "ID_Type" Int,
    "Date" DateTime,
    "Sum" Float,
    "ID_Firm" Int,
    "ID_People" Int,
    Constraint "PR_LandCost" Primary Key ("ID_LandCost")
);
Create Index "IX_LandCost_ID_Object" On "LandCost" ("ID_Object");
