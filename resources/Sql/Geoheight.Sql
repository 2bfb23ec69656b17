Create Table "Geoheight" (
    "ID_Geoheight" Int Identity Not Null,
    "ID_Geoproject" Int,
    "Move" Int,
    "SortNumber" Float,
    "NPoint" VarChar(50),
    "Exces" Float,
    "Support" Int,
    "Correction" Float,
    "Z" Float,
    "Flag" VarChar(1),
    "CorExces" Float,
    Constraint "PR_Geoheight" Primary Key ("ID_Geoheight")
);
Create Index "SE_Geoheight_Move" On "Geoheight" ("ID_Geoproject", "Move", "SortNumber");
