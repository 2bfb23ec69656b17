Create Table "Floor" (
    "ID_Floor" Int Identity Not Null,
    "ID_Polygon" Int,
    "Floor" VarChar(10),
    "ID_Type" Int,
    "Area" Float,
    "Note" VarChar(250),
    "Flag" VarChar(1),
    Constraint "PR_Floor" Primary Key ("ID_Floor")
);
Create Index "IX_Floor_ID_Polygon" On "Floor" ("ID_Polygon");
