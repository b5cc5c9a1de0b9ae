m1mn1 = new Array
(
"a1","a1.htm",0,"",""
,"Say &quot;hi&quot; &#92;o/","dir\\a2.htm",0,"",""
,"a3","#",1,"",""
)

m1mn1_3 = new Array
(
"a31","http://example.com/a31",1,"",""
)

m1mn1_3_1 = new Array
(
"a311","a311.htm",0,"",""
)

document.m1mn2prop=";w:150;p:#eeeeee";
m1mn2 = new Array
(
"c1","c1.htm",0,"_blank",";b:yellow;s:to \"c1\";h:bold;i:italic"
)

