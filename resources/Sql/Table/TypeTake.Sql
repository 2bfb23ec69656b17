Create Table "TypeTake" (
    "ID_TypeTake" Int Not Null,
    "NameSmall" VarChar(5),
    "Name" VarChar(255),
    Constraint "PR_TypeTake" Primary Key ("ID_TypeTake")
);
Create Index "SE_TypeTake" On "TypeTake" ("NameSmall");
