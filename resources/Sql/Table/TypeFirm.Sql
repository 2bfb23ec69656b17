Create Table "TypeFirm" (
    "ID_TypeFirm" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeFirm" Primary Key ("ID_TypeFirm")
);
