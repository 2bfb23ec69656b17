Create Table "TypeAkt" (
    "ID_TypeAkt" Int Identity Not Null,
    "ID_TypeLegal" Int,
    "ID_TypeRight" Int,
    "IS_MULTIPLE" Bit,
    "IS_DEVIDE" Bit,
    "ID_TypeUser" Int,
    "IS_FIRM" Bit,
    "IS_FOREIGN" Bit,
    Constraint "PR_TypeAkt" Primary Key ("ID_TypeAkt")
);
