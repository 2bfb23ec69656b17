Create Table "LeasePoint" (
    "ID_LeasePoint" Int Identity Not Null,
    "ID_LeasePoly" Int Not Null,
    "SortNumber" Float Not Null,
    "Number" Float Not Null,
    "Name" VarChar(20),
    "X" Float,
    "Y" Float,
    "Z" Float,
    "LenLine" Float,
    "CutIn" Float,
    "DCut" Float,
    "Movenx" Float,
    "Moveny" Float,
    "Movelx" Float,
    "Movely" Float,
    "Flag" VarChar(1),
    "Mark" VarChar(1),
    "Litera" VarChar(5),
    Constraint "PR_LeasePoint" Primary Key ("ID_LeasePoint")
);
Create Index "SE_LeasePoint_Sort" On "LeasePoint" ("ID_LeasePoly", "SortNumber");
