Create Table "Pledge" (
    "ID_Pledge" Int Identity Not Null,
    "ID_Building" Int,
    "ID_Bank" Int,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(10),
    "Cost" Float,
    "Area" Float,
    "Note" VarChar(200),
    Constraint "PR_Pledge" Primary Key ("ID_Pledge")
);
Create Index "SE_Pledge" On "Pledge" ("ID_Building", "DateFirst");
