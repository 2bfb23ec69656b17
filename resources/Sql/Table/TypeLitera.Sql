Create Table "TypeLitera" (
    "Litera" VarChar(5) Not Null,
    Constraint "PR_TypeLitera" Primary Key ("Litera")
);
