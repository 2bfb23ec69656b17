Create Table "TechDoc" (
    "ID_TechDoc" Int Identity Not Null,
    "Barcode" VarChar(20),
    "ID_TypeDoc" Int,
    "Name" VarChar(250),
    "Note" VarChar(100),
    "Doc_Date" DateTime,
    "Doc_Number" VarChar(20),
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(20),
    "ID_Firm" Int,
    "ID_People" Int,
    "ID_TypeStatus" Int,
    "ID_Kuatu" VarChar(30),
    "Pay_Date" DateTime,
    "Pay_Number" VarChar(20),
    "Pay_Sum" Float,
    "Pay_Note" VarChar(200),
    "Exp_Date" DateTime,
    "Exp_Number" VarChar(20),
    "Exp_Note" VarChar(200),
    Constraint "PR_TechDoc" Primary Key ("ID_TechDoc")
);
Create Index "SE_TechDoc_Barcode" On "TechDoc" ("Barcode");
Create Index "SE_TechDoc_Date" On "TechDoc" ("Doc_Date");
Create Index "SE_TechDoc_Number" On "TechDoc" ("Doc_Number");
Create Index "SE_TechDoc_NumberKuatu" On "TechDoc" ("Doc_Number", "ID_Kuatu");
Create Index "SE_TechDoc_Name" On "TechDoc" ("Name");
Create Index "SE_TechDoc_Kuatu" On "TechDoc" ("ID_Kuatu");
