Create Table "Vector" (
    "ID_Vector" Int Identity Not Null,
    "ID_Point" Int Not Null,
    "Litera" VarChar(5),
    "Vector" Int,
    "Gradus" Float,
    "Opismej" VarChar(150),
    "OpisDel" VarChar(50),
    "OpisAdr" VarChar(100),
    Constraint "PR_Vector" Primary Key ("ID_Vector")
);
Create Index "IX_Vector_ID_Point" On "Vector" ("ID_Point");
