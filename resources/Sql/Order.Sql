Create Table "Order" (
    "ID_Order" Int Identity Not Null,
    "Barcode" VarChar(20),
    "DateTake" DateTime,
    "Number" Int,
    "DateComplite" DateTime,
    "Reg_Firm" Int,
    "Reg_People" Int,
    "ID_TypePerson" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "ID_TypeWork" Int,
    "ID_TypeState" Int,
    "Color" Int,
    "NOTE" VarChar(250),
    "Customer" VarChar(250),
    "ID_IKN" VarChar(50),
    "Address" VarChar(250),
    "Termin" Int,
    "Pay_Date" DateTime,
    "Pay_Sum" Float,
    "Pay_Note" VarChar(200),
    Constraint "PR_Order" Primary Key ("ID_Order")
);
Create Index "SE_Order_Barcode" On "Order" ("Barcode");
Create Index "SE_Order_IKN" On "Order" ("ID_IKN");
Create Index "SE_Order_Date" On "Order" ("DateTake");
Create Index "SE_Order_Number" On "Order" ("Number");
Create Index "SE_Order_Customer" On "Order" ("Customer", "Number");
Create Index "SE_Order_Complite" On "Order" ("DateComplite");
Create Index "SE_Order_State" On "Order" ("ID_TypeState", "Number");
Create Index "SE_Order_Work" On "Order" ("ID_TypeWork", "Number");
