-- Decision titles of up to 255 characters; every decision has one.
Update "Decision" Set "Name" = '' Where "Name" Is Null;
Alter Table "Decision" Alter Column "Name" VarChar(255) Not Null;
