<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>almanor::app</name>
    <message>
        <source>Almanor Nutritional Data Management</source>
        <translation>Almanor Nährwertverwaltung</translation>
    </message>
</context>
<context>
    <name>almanor::data</name>
    <message>
        <source>cannot read the folder %1: %2</source>
        <translation>der Ordner %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
</TS>
