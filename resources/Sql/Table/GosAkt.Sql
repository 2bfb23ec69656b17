Create Table "GosAkt" (
    "ID_Gosakt" Int Identity Not Null,
    "Barcode" VarChar(20),
    "ID_TypeStatus" Int,
    "Blank_Num" VarChar(20),
    "G_Date" DateTime,
    "G_Note" VarChar(250),
    "ID_Kuatu" VarChar(30),
    "Date_Reg" DateTime,
    "Date_Take" DateTime,
    "Reg_Number" VarChar(20),
    "Reg_SubNum" VarChar(20),
    "Dec_Firm" Int,
    "Dec_People" Int,
    "Lnd_Firm" Int,
    "Lnd_People" Int,
    "ID_Score" Int,
    "ID_Cash" Int,
    "ID_Count" Int,
    "ID_TypeLegal" Int,
    "ID_TypeOwner" Int,
    "ID_TypePers" Int,
    "ID_TechDoc" Int,
    Constraint "PR_GosAkt" Primary Key ("ID_Gosakt")
);
Create Index "SE_GosAkt_Barcode" On "GosAkt" ("Barcode");
Create Index "SE_GosAkt_Blank" On "GosAkt" ("Blank_Num");
Create Index "SE_GosAkt_Kuatu" On "GosAkt" ("ID_Kuatu");
Create Index "SE_GosAkt_Status" On "GosAkt" ("ID_TypeStatus");
Create Index "SE_GosAkt_Date" On "GosAkt" ("G_Date", "ID_TypeStatus");
Create Index "SE_GosAkt_Legal" On "GosAkt" ("ID_TypeLegal", "Blank_Num");
