Create Table "Polygon" (
    "ID_Polygon" Int Identity Not Null,
    "ID_Object" Int Not Null,
    "ID_Layer" Int Not Null,
    "ID_Type" Int,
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
    Constraint "PR_Polygon" Primary Key ("ID_Polygon")
);
Create Index "IX_Polygon_ID_Object" On "Polygon" ("ID_Object");
