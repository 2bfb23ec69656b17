Create Table "ServPoint" (
    "ID_ServPoint" Int Identity Not Null,
    "ID_Servitut" Int Not Null,
    "SortNumber" Float Not Null,
    "Number" Float Not Null,
    "Name" VarChar(20),
    "X" Float,
    "Y" Float,
    "Z" Float,
    "LenLine" Float,
    "CutIn" Float,
    "DCut" Float,
    "Flag" VarChar(1),
    "Movenx" Float,
    "Moveny" Float,
    "Movelx" Float,
    "Movely" Float,
    Constraint "PR_ServPoint" Primary Key ("ID_ServPoint")
);
Create Index "SE_ServPoint_Sort" On "ServPoint" ("ID_Servitut", "SortNumber");
