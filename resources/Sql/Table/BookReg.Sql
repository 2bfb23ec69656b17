Create Table "BookReg" (
    "ID_Bookreg" Int Identity Not Null,
    "Barcode" VarChar(20),
    "ID_Kuatu" VarChar(10),
    "Number" VarChar(10),
    "ID_Type" Int,
    "DateOpen" DateTime,
    "DateClose" DateTime,
    "DateFirst" DateTime,
    "NumFirst" VarChar(10),
    "DateLast" DateTime,
    "NumLast" VarChar(10),
    "Count" Int,
    "DateState" DateTime,
    "ID_State" Int,
    "ID_Firm" Int,
    "CountPai" Int,
    "DateScan" DateTime,
    "DateInput" DateTime,
    "DateCorrect" DateTime,
    "ID_People" Int,
    "DateCreate" DateTime,
    "DateEdit" DateTime,
    Constraint "PR_BookReg" Primary Key ("ID_Bookreg")
);
Create Index "SE_BookReg_Barcode" On "BookReg" ("Barcode");
Create Index "SE_BookReg_Sort" On "BookReg" ("ID_Type", "Number");
