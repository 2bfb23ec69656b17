Create Table "LeasePoly" (
    "ID_LeasePoly" Int Identity Not Null,
    "ID_Lease" Int Not Null,
    "ID_Type" Int,
    "ID_Object" Int Not Null,
    "Number" Int,
    "Ox" Float,
    "Oy" Float,
    "Sx" Float,
    "Sy" Float,
    "Area" Float,
    "Perimetr" Float,
    "XMin" Float,
    "YMin" Float,
    "XMax" Float,
    "YMax" Float,
    "XCenter" Float,
    "YCenter" Float,
    "Address" VarChar(200),
    Constraint "PR_LeasePoly" Primary Key ("ID_LeasePoly")
);
Create Index "IX_LeasePoly_ID_Lease" On "LeasePoly" ("ID_Lease");
Create Index "SE_LeasePoly_Object" On "LeasePoly" ("ID_Object");
