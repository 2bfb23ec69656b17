Create Table "LimPoint" (
    "ID_LimPoint" Int Identity Not Null,
    "ID_Limination" Int Not Null,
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
    Constraint "PR_LimPoint" Primary Key ("ID_LimPoint")
);
Create Index "SE_LimPoint_Sort" On "LimPoint" ("ID_Limination", "SortNumber");
