Create Table "BuildingLnk" (
    "ID_Building" Int Not Null,
    "ID_Land" Int Not Null,
    "Name" VarChar(200),
    "IKN" VarChar(50),
    "Area" Float,
    Constraint "PR_BuildingLnk" Primary Key ("ID_Building", "ID_Land")
);
