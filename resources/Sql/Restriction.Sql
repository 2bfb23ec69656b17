Create Table "Restriction" (
    "ID_Restriction" Int Identity Not Null,
    "ID_Building" Int,
    "ID_TypeLim" Int,
    "ID_TypeDec" Int,
    "ID_Decision" Int,
    "ID_TypeTermin" Int,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(10),
    "ID_TypeUser" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "Area" Float,
    "Note" VarChar(200),
    Constraint "PR_Restriction" Primary Key ("ID_Restriction")
);
Create Index "SE_Restriction" On "Restriction" ("ID_Building", "DateFirst");
