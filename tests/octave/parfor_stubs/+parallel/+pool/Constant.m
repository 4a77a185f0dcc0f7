% A stand-in for MATLAB's parallel.pool.Constant: holds a value in Value,
% and counts the constants made in the global parfor_stub_constants.
classdef Constant < handle
  properties
    Value
  end
  methods
    function obj = Constant (v)
      global parfor_stub_constants
      if (isempty (parfor_stub_constants)), parfor_stub_constants = 0; end
      parfor_stub_constants += 1;
      obj.Value = v;
    end
  end
end
