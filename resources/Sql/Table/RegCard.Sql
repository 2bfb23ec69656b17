Create Table "RegCard" (
    "ID_RegCard" Int Identity Not Null,
    "Barcode" VarChar(20),
    "ID_TypeStatus" Int,
    "ID_Replication" Int,
    "C_Number" VarChar(20),
    "C_Date" DateTime,
    "C_Note" VarChar(250),
    "IKN" VarChar(30),
    "ID_TypePay" Int,
    "ID_TypeReg" Int,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(20),
    "Landbook" Bit,
    "ID_Firm" Int,
    "ID_Doc" Int,
    "ID_Score" Int,
    "ID_Cash" Int,
    "ID_Count" Int,
    "ID_TypeLegal" Int,
    "ID_TypeRight" Int,
    "ID_TypeUser" Int,
    "ID_People" Int,
    "Date_Fill" DateTime,
    "Date_Edit" DateTime,
    "Date_Input" DateTime,
    "Card_Note" VarChar(250),
    "Card_Edit" VarChar(250),
    "ID_Gosakt" Int,
    "ID_Performer" Int,
    "Flag" VarChar(1),
    "ID_Lease" Int,
    Constraint "PR_RegCard" Primary Key ("ID_RegCard")
);
Create Index "SE_RegCard_Barcode" On "RegCard" ("Barcode");
Create Index "SE_RegCard_Number" On "RegCard" ("C_Number");
Create Index "SE_RegCard_IKN" On "RegCard" ("IKN");
Create Index "SE_RegCard_Status" On "RegCard" ("ID_TypeStatus");
Create Index "SE_RegCard_Replication" On "RegCard" ("ID_Replication");
Create Index "SE_RegCard_Performer" On "RegCard" ("ID_Performer", "C_Number");
Create Index "SE_RegCard_Flag" On "RegCard" ("Flag");
