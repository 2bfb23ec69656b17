Create Table "OtherPoint" (
    "ID_OtherPoint" Int Identity Not Null,
    "ID_Other" Int Not Null,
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
    Constraint "PR_OtherPoint" Primary Key ("ID_OtherPoint")
);
Create Index "SE_OtherPoint_Sort" On "OtherPoint" ("ID_Other", "SortNumber");
