Create Table "BuildingSrv" (
    "ID_BuildingSrv" Int Identity Not Null,
    "ID_Building" Int,
    "ID_TypeServ" Int,
    "ID_TypeTermin" Int,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "ID_TypeDec" Int,
    "ID_Decision" Int,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(10),
    "ID_TypeUser" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "Cost" Float,
    "Area" Float,
    "Note" VarChar(200),
    Constraint "PR_BuildingSrv" Primary Key ("ID_BuildingSrv")
);
Create Index "SE_BuildingSrv" On "BuildingSrv" ("ID_Building", "DateFirst");
