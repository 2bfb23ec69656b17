Create Table "OrderLnk" (
    "ID_Order" Int Not Null,
    "ID_Code" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_OrderLnk" Primary Key ("ID_Order", "ID_Code")
);
