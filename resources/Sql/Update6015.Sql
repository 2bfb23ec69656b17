-- The parcel list is searched and ordered by cadastral number.
Create Index If Not Exists "SE_Object_IKN" On "Object" ("IKN");
