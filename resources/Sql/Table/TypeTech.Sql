Create Table "TypeTech" (
    "ID_TypeTech" Int Not Null,
    "Name" VarChar(200),
    "NameSmall" VarChar(5),
    Constraint "PR_TypeTech" Primary Key ("ID_TypeTech")
);
Create Index "SE_TypeTech" On "TypeTech" ("Name");
