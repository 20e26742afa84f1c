-- a script
local g = golly()
