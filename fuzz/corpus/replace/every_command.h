// header
$OUTPUT_NAME:msg.h$
#pragma once
$IF:BINARY$
  $ID_LIST$
	$LANGUAGE_LIST:x$ trailing
$ELIF:SOURCE$
    $MESSAGE_LIST:ja$
$ELSE:any$
$PUT:no line end$
$ENDIF$
$IF:INDEXED$
$ELIF:FOO$
$ENDIF$
end
