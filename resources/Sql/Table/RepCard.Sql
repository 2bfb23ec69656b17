Create Table "RepCard" (
    "ID_RepCard" Int Identity Not Null,
    "Rep_Number" Int,
    "Rep_Sum" Float,
    "Rep_Date" DateTime,
    "Rep_Name" VarChar(100),
    "Rep_Take" Float,
    Constraint "PR_RepCard" Primary Key ("ID_RepCard")
);
