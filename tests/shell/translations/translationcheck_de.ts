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
</TS>
