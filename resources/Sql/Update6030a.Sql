-- Land categories get the group they belong to.
Alter Table "TypeLand" Add "ID_Type" Int;
