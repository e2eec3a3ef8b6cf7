object Form1: TForm1
  Left = 1
  Caption = 'a'#39
  object B: TB
  end
end
