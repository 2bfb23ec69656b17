Create Table "Geomove" (
    "ID_Geomove" Int Identity Not Null,
    "ID_Geodetic" Int,
    "Number" Int,
    "Name" VarChar(250),
    "H" Float,
    "DifAngular" Float,
    "NormDifAngular" Float,
    "DifX" Float,
    "DifY" Float,
    "LenCourse" Float,
    "LenDif" Float,
    "DifRelative" Float,
    "ColPoints" Int,
    "Type" Int,
    Constraint "PR_Geomove" Primary Key ("ID_Geomove")
);
Create Index "IX_Geomove_ID_Geodetic" On "Geomove" ("ID_Geodetic");
