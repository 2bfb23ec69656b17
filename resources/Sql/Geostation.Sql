Create Table "Geostation" (
    "ID_Geostation" Int Identity Not Null,
    "ID_Geodetic" Int,
    "SortNumber" Float,
    "NPoint" VarChar(50),
    "NSubPoint" VarChar(50),
    "X" Float,
    "Y" Float,
    "Z" Float,
    "Dcut" Float,
    "Dcutg" Int,
    "Dcutm" Int,
    "Dcutc" Float,
    "L" Float,
    "V" Float,
    "Flag" VarChar(1),
    "MoveX" Float,
    "MoveY" Float,
    Constraint "PR_Geostation" Primary Key ("ID_Geostation")
);
Create Index "IX_Geostation_ID_Geodetic" On "Geostation" ("ID_Geodetic");
